# picture_hash.html: bench/picture_hash.cpp as a page, beside the game's, with res/ preloaded where the
# desktop program finds it (its own picture_hash.data). The address chooses the scene and the renderer as
# the desktop's argument and ZEB_VIDEO do: picture_hash.html?scene=sd|hd|title&video=soft|gl. The page's
# canvas is the desktop's 1920 x 1200 window; the "picture <scene> <pictures> <hash>" line goes to the
# console.
set(picture_shell ${CMAKE_CURRENT_SOURCE_DIR}/picture_hash.html)
add_executable(picture_hash ${PROJECT_SOURCE_DIR}/bench/picture_hash.cpp)
target_include_directories(picture_hash PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_compile_definitions(picture_hash PRIVATE ZEB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(picture_hash PRIVATE kazpi_game zeb)
set_target_properties(picture_hash PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                      LINK_DEPENDS "${picture_shell};${web_res}/.generated")
target_link_options(picture_hash PRIVATE
    -sASYNCIFY "-sASYNCIFY_IMPORTS=['web_yield','web_endpage','web_mountsaves','web_syncsave','web_refillsaves','web_awaitfile']" -sASYNCIFY_STACK_SIZE=65536
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # The soft renderer keeps both city pictures' stores: some 550 MiB in the city.
    -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sMINIFY_HTML=0
    --shell-file ${picture_shell} --preload-file ${web_res}@${PROJECT_SOURCE_DIR}/res)
