# DesCipher, MD5 and Blowfish side by side with OpenSSL's libcrypto on the same buffers.
velmora_add_bench(bench_crypto SOURCES crypto_bench.cpp LIBS vm_crypto OpenSSL::Crypto)
# OpenSSL 3 marks its low-level DES, Blowfish and MD5 functions deprecated.
target_compile_definitions(bench_crypto PRIVATE OPENSSL_SUPPRESS_DEPRECATED)
