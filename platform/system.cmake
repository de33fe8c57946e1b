# The platform id and the process priority class.
list(APPEND VM_PLATFORM_WIN win/system.cpp)
list(APPEND VM_PLATFORM_LINUX linux/system.cpp)
