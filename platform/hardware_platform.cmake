# The services of the drive probes and the fingerprint, gathered.
list(APPEND VM_PLATFORM_COMMON hardware_platform.cpp)
