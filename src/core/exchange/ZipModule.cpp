// The zip module (avilog32-zip.so): libzip's functions handed to the .zip reader, which loads this
// module the first time it reads an archive (see ZipFunctions.h).

#include "ZipFunctions.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const exchange::ZipFunctions* avilog32ZipFunctions()
{
    static const exchange::ZipFunctions functions{
        .size = sizeof(exchange::ZipFunctions),
        .open = &zip_open,
        .discard = &zip_discard,
        .numEntries = &zip_get_num_entries,
        .name = &zip_get_name,
        .error = &zip_get_error,
        .errorCode = &zip_error_code_zip,
        .errorInit = &zip_error_init_with_code,
        .errorText = &zip_error_strerror,
        .errorFini = &zip_error_fini,
        .statInit = &zip_stat_init,
        .statIndex = &zip_stat_index,
        .methodSupported = &zip_compression_method_supported,
        .fopenIndex = &zip_fopen_index,
        .fread = &zip_fread,
        .fclose = &zip_fclose,
        .fileError = &zip_file_get_error,
    };
    return &functions;
}
