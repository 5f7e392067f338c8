if(ZARVEK_SANITIZE AND ZARVEK_SANITIZE_THREAD)
    message(FATAL_ERROR "The address and the thread sanitizer cannot be combined; pick one.")
endif()
if(ZARVEK_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(ZARVEK_SANITIZE)
    # The runtime's dynamic-type (vptr) check probes memory through a pipe; with every descriptor
    # in use (the server's own out-of-descriptors test) the probe fails and it reports a valid
    # object as corrupt, so that one check is left out; every other undefined-behaviour check stays.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()
