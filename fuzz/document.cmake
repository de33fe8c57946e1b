# Document loading: LoadFromMemory over every encoding, and encrypted file images.
velmora_add_fuzzer(document_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/document_load_fuzzer.cpp
                   LIBS vm_litexml)
velmora_add_fuzzer(document_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/document_file_fuzzer.cpp
                   LIBS vm_litexml)
