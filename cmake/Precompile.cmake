# Precompiled headers: the Qt, GoogleTest and standard headers nearly every file includes are parsed
# once per build instead of once per file. Three headers are compiled, each by one target and
# reused by the others of its kind:
#   core     avilog_engine        targets that do not reach Qt Widgets
#   widgets  avilog_pch_widgets   targets that do (the windows, the program, the tools with windows)
#   tests    avilog_pch_tests     the test programs
# GCC takes a precompiled header only where every macro it was built with is defined the same, so
# each is built by a target with the fewest: avilog_engine has Qt Core's alone, and the two others
# are built for the purpose, with Qt Widgets' (and GoogleTest's). A target that cannot share one
# fails loudly (-Winvalid-pch, an error with AVILOG_WERROR) instead of going slow.
# Only headers outside the tree are listed: a change to our own headers rebuilds what includes them
# and nothing else.
#
# ccache caches the compiled headers too: a fresh clone gets the same header back from the cache,
# and with it cache hits for every file (CCACHE_SLOPPINESS in the top CMakeLists.txt).

set(AVILOG_PCH_CORE
    <algorithm> <array> <functional> <memory> <optional> <stdexcept> <string> <utility> <vector>
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QRegularExpression> <QSet> <QString> <QStringList> <QVariant>)
set(AVILOG_PCH_WIDGETS ${AVILOG_PCH_CORE}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout> <QLabel>
    <QLineEdit> <QListWidget> <QMenu> <QMessageBox> <QPushButton> <QScrollBar> <QTimer> <QVBoxLayout>
    <QWidget>)
set(AVILOG_PCH_TESTS ${AVILOG_PCH_WIDGETS} <QTemporaryDir> <gtest/gtest.h>)

# _avilog_reaches_widgets(<target> <out>): whether <target> links Qt Widgets, itself or through one
# of our libraries.
function(_avilog_reaches_widgets target out)
    get_property(seen GLOBAL PROPERTY _AVILOG_WIDGETS_${target} SET)
    if(seen)
        get_property(answer GLOBAL PROPERTY _AVILOG_WIDGETS_${target})
        set(${out} ${answer} PARENT_SCOPE)
        return()
    endif()
    set(answer FALSE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs interface)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib STREQUAL "Qt6::Widgets")
            set(answer TRUE)
        elseif(lib MATCHES "^avilog" AND TARGET ${lib})
            _avilog_reaches_widgets(${lib} below)
            if(below)
                set(answer TRUE)
            endif()
        endif()
        if(answer)
            break()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY _AVILOG_WIDGETS_${target} ${answer})
    set(${out} ${answer} PARENT_SCOPE)
endfunction()

# _avilog_targets(<dir> <out>): the libraries and programs built in <dir> and the folders below it.
function(_avilog_targets dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _avilog_targets(${sub} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# avilog_precompile_headers(): gives every library and program of the tree its precompiled header.
# Called once, after every folder is added.
function(avilog_precompile_headers)
    target_precompile_headers(avilog_engine PRIVATE ${AVILOG_PCH_CORE})
    add_library(avilog_pch_widgets STATIC ${CMAKE_SOURCE_DIR}/cmake/Precompile.cpp)
    target_link_libraries(avilog_pch_widgets PRIVATE Qt6::Widgets)
    target_precompile_headers(avilog_pch_widgets PRIVATE ${AVILOG_PCH_WIDGETS})
    add_library(avilog_pch_tests STATIC ${CMAKE_SOURCE_DIR}/cmake/Precompile.cpp)
    target_link_libraries(avilog_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(avilog_pch_tests PRIVATE ${AVILOG_PCH_TESTS})

    _avilog_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^(avilog_engine|avilog_pch_.*)$")
            continue()
        endif()
        get_target_property(libs ${target} LINK_LIBRARIES)
        _avilog_reaches_widgets(${target} widgets)
        if("avilog_testsupport" IN_LIST libs)
            target_precompile_headers(${target} REUSE_FROM avilog_pch_tests)
        elseif(widgets)
            target_precompile_headers(${target} REUSE_FROM avilog_pch_widgets)
        else()
            target_precompile_headers(${target} REUSE_FROM avilog_engine)
        endif()
    endforeach()
endfunction()
