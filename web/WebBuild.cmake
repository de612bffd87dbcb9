# The browser build, configured with emcmake and the prefix that tools/web-deps fills. The game's
# code is the same; what differs lives in src/platform/web (compiled here only) and in this folder's
# page, which starts the module once the data folder is loaded from IndexedDB.

# Header-only libraries, copied into the prefix from the desktop's packages.
foreach(target glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_PREFIX_PATH}/include")
endforeach()

# The prefix holds static libraries only, under the packages' "-static" target names.
foreach(name SDL2 SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${name}::${name})
    add_library(${name}::${name} INTERFACE IMPORTED)
    set_target_properties(${name}::${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${name}::${name}-static)
  endif()
endforeach()

# Exceptions are off by default in this compiler; the game relies on them.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
# The painter's SSE2 paths map onto WebAssembly's 128-bit vectors.
add_compile_options(-msimd128 -msse2)
add_link_options(-fexceptions)

# The frame loop waits for the page through direct calls that cannot throw: a call the compiler
# wraps for exceptions would hide the wait from the rewriting of the calls that lead to it.
set_source_files_properties(src/platform/web/WebPage.cpp PROPERTIES COMPILE_OPTIONS -fno-exceptions)

set(VELKAR_WEB_SITE ${CMAKE_BINARY_DIR}/site)

# Links the game to a script and its module in the site folder, with its data packed beside them;
# tools/web-build adds the page's own files.
function(VelkarWebPage target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VELKAR_WEB_SITE}
                                             LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/velkar-post.js;${CMAKE_SOURCE_DIR}/web/asyncify-functions.json")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sMODULARIZE=1 -sEXPORT_NAME=createVelkar -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
    # Helpers of the runtime that SDL's sound calls, among them the one that resumes the page's
    # audio at the first tap; in a file, since their names begin with a dollar sign.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.json"
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV','callMain','addRunDependency','removeRunDependency']" -lidbfs.js
    # The frame loop hands the thread back to the page at one place; only the functions on the way
    # there, named in a file, are rewritten, which keeps the module small and fast. Left to itself
    # the rewriting would also take every call that may reach SDL's own wait (emscripten_sleep),
    # the painter and the present among them, although SDL is told never to wait that way.
    -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 "-sASYNCIFY_IMPORTS=['velkar_next_animation_frame']"
    "-sASYNCIFY_ONLY=@${CMAKE_SOURCE_DIR}/web/asyncify-functions.json"
    "SHELL:--post-js ${CMAKE_SOURCE_DIR}/web/velkar-post.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${VELKAR_WEB_FONTS}@/usr/share/fonts/truetype")
endfunction()
