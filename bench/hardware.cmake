# The fingerprint and the descriptor text decoder (no peer: nothing comparable to measure against).
velmora_add_bench(bench_hardware SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hardware_bench.cpp LIBS vm_hardware)
