# SPDX-License-Identifier: MIT
# Puts the page together as one file: the shell, the game's WebAssembly as
# base64 in a script at the top of <head>, and emscripten's JavaScript where
# the shell says {{{ SCRIPT }}} (inside a script of the shell's, which runs it
# only where the WebAssembly compiled). The WebAssembly comes first, compiled by
# the time the game's script runs and starts it. The Japanese for the page's
# texts (po2cpp --js) goes where it says {{{ TEXTS }}}.
#   cmake -DSHELL=shell.html -DJS=torvane.js -DWASM=torvane.wasm -DTEXTS=texts_ja.js -DOUT=index.html [-DSITE=ON]
#         -P assemble_page.cmake
# With SITE=ON the page is the site's (build-web/site/): it names the web app
# manifest and icons beside it at {{{ SITE }}}, and so registers the service
# worker; the single file names nothing, and needs nothing beside it.
foreach(var SHELL JS WASM TEXTS OUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "assemble_page.cmake: -D${var}= is missing")
    endif()
endforeach()

file(READ ${SHELL} page)
file(READ ${JS} script)
file(READ ${TEXTS} texts)
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE wasm OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# Inline, a script ends at the first "</script" in it, whatever it means there.
string(TOLOWER "${script}" lower)
string(FIND "${lower}" "</script" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "assemble_page.cmake: ${JS} holds \"</script\" and cannot be inlined")
endif()
foreach(mark "{{{ TEXTS }}}" "{{{ WASM }}}" "{{{ SCRIPT }}}" "{{{ SITE }}}")
    string(FIND "${page}" "${mark}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "assemble_page.cmake: ${SHELL} has no ${mark}")
    endif()
endforeach()

if(SITE)
    set(site "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"apple-touch-icon\" href=\"icon-192.png\">")
else()
    set(site "")
endif()
string(REPLACE "{{{ SITE }}}\n" "${site}" page "${page}")
string(REPLACE "{{{ TEXTS }}}" "${texts}" page "${page}")
string(REPLACE "{{{ WASM }}}" "${wasm}" page "${page}")
string(REPLACE "{{{ SCRIPT }}}" "${script}" page "${page}")
file(WRITE ${OUT} "${page}")
