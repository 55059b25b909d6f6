# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build
# (the test build switches them on). Undefined behaviour aborts instead of
# printing and going on, so a test that hits it fails.
option(MAPGAME_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(MAPGAME_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
