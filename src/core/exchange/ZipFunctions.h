#pragma once

#include <QString>
#include <QStringList>

#include <zip.h>

#include <cstddef>

namespace exchange {

// The functions of libzip that the .zip reader calls. The program does not link libzip: it is
// loaded with the zip module (ZipModule.cpp) the first time an archive is read, so that a start
// that reads no archive does not load it and the libraries it needs (libcrypto among them).
struct ZipFunctions {
    std::size_t size; // sizeof(ZipFunctions) as the module was built, to refuse a module of another build
    decltype(&zip_open) open;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) numEntries;
    decltype(&zip_get_name) name;
    decltype(&zip_get_error) error;
    decltype(&zip_error_code_zip) errorCode;
    decltype(&zip_error_init_with_code) errorInit;
    decltype(&zip_error_strerror) errorText;
    decltype(&zip_error_fini) errorFini;
    decltype(&zip_stat_init) statInit;
    decltype(&zip_stat_index) statIndex;
    decltype(&zip_compression_method_supported) methodSupported;
    decltype(&zip_fopen_index) fopenIndex;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
    decltype(&zip_file_get_error) fileError;
};

// libzip's functions, from the zip module beside the program (or where the build put it), loaded at
// the first call; null when the module cannot be loaded, with `error` (if given) a sentence saying so.
const ZipFunctions* zipFunctions(QString* error = nullptr);

// The file name of the zip module ("avilog32-zip.so").
QString zipModuleName();
// Loads the zip module from the first of the files `places` that is one; null when none is, with
// `error` (if given) the sentence of the last failure.
const ZipFunctions* loadZipModule(const QStringList& places, QString* error);

} // namespace exchange
