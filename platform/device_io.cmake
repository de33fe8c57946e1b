# Devices opened by name and their control requests.
list(APPEND VM_PLATFORM_WIN win/device_io.cpp)
list(APPEND VM_PLATFORM_LINUX linux/device_io.cpp linux/block_disks.cpp linux/ata_identify.cpp)
