# One interface target that every library and executable links: the language level, the warnings and the
# bans on implicit string conversions, so that every Japanese literal passes through a visible conversion.
add_library(kbcommon INTERFACE)
target_compile_features(kbcommon INTERFACE cxx_std_20)
target_compile_options(kbcommon INTERFACE -Wall -Wextra)
if(KAEDEBOX_WERROR)
    target_compile_options(kbcommon INTERFACE -Werror)
endif()
target_compile_definitions(kbcommon INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)
if(KAEDEBOX_SANITIZE)
    target_compile_options(kbcommon INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(kbcommon INTERFACE -fsanitize=address,undefined)
endif()
if(KAEDEBOX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KAEDEBOX_FUZZ needs clang (CXX=clang++-14)")
    endif()
    target_compile_options(kbcommon INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(kbcommon INTERFACE -fsanitize=address,undefined)
endif()
