# SDL2_image and SDL2_ttf beside the SDL2 found through SDL2_DIR, as
# scripts/sdl-from-source.sh installs them in one prefix: their package
# directories, and FreeType's library and headers (for SDL2_ttf's static
# package), unless given. Included after SDL2 is found, before the others.
if(SDL2_DIR)
    get_filename_component(_mapgame_sdl_prefix "${SDL2_DIR}/../../.." ABSOLUTE)
    foreach(_mapgame_lib SDL2_image SDL2_ttf)
        if(NOT ${_mapgame_lib}_DIR AND EXISTS "${SDL2_DIR}/../${_mapgame_lib}")
            get_filename_component(${_mapgame_lib}_DIR "${SDL2_DIR}/../${_mapgame_lib}" ABSOLUTE)
        endif()
    endforeach()
    if(NOT FREETYPE_LIBRARY AND EXISTS "${_mapgame_sdl_prefix}/lib/libfreetype.a")
        set(FREETYPE_LIBRARY "${_mapgame_sdl_prefix}/lib/libfreetype.a")
        set(FREETYPE_INCLUDE_DIR_ft2build "${_mapgame_sdl_prefix}/include/freetype2")
        set(FREETYPE_INCLUDE_DIR_freetype2 "${_mapgame_sdl_prefix}/include/freetype2")
    endif()
endif()

# SDL2_image's package asks for libjpeg and libpng even when it decodes both
# with its built-in stb decoders, which need neither: stand-ins end the
# search for them.
if(SDL2_image_DIR AND EXISTS "${SDL2_image_DIR}/SDL2_imageConfig.cmake")
    file(STRINGS "${SDL2_image_DIR}/SDL2_imageConfig.cmake" _mapgame_stb
         REGEX "set\\(SDL2IMAGE_BACKEND_STB +ON\\)")
    if(_mapgame_stb)
        foreach(_mapgame_target JPEG::JPEG PNG::PNG)
            if(NOT TARGET ${_mapgame_target})
                add_library(${_mapgame_target} INTERFACE IMPORTED)
            endif()
        endforeach()
    endif()
endif()
