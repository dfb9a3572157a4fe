#pragma once
// The libusb functions the USB backend calls, as one table: the program
// uses libusb's own; tests give a table of their own that plays the
// devices, their transfers and their loss.
#include <libusb.h>

struct LIBUSBCALLS {
    int (*init)(libusb_context** context);
    void (*exit)(libusb_context* context);
    int (*handleEvents)(libusb_context* context, struct timeval* wait, int* completed);
    ssize_t (*getDeviceList)(libusb_context* context, libusb_device*** list);
    void (*freeDeviceList)(libusb_device** list, int unref);
    uint8_t (*getBusNumber)(libusb_device* device);
    int (*getPortNumbers)(libusb_device* device, uint8_t* ports, int count);
    int (*open)(libusb_device* device, libusb_device_handle** handle);
    void (*close)(libusb_device_handle* handle);
    libusb_device* (*getDevice)(libusb_device_handle* handle);
    int (*getDeviceSpeed)(libusb_device* device);
    int (*getActiveConfigDescriptor)(libusb_device* device, libusb_config_descriptor** config);
    void (*freeConfigDescriptor)(libusb_config_descriptor* config);
    int (*setAutoDetachKernelDriver)(libusb_device_handle* handle, int enable);
    int (*claimInterface)(libusb_device_handle* handle, int number);
    int (*releaseInterface)(libusb_device_handle* handle, int number);
    int (*controlTransfer)(libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                           uint16_t index, unsigned char* data, uint16_t length, unsigned int timeoutMs);
    int (*clearHalt)(libusb_device_handle* handle, unsigned char endpoint);
    int (*resetDevice)(libusb_device_handle* handle);
    libusb_transfer* (*allocTransfer)(int isoPackets);
    void (*freeTransfer)(libusb_transfer* transfer);
    int (*submitTransfer)(libusb_transfer* transfer);
    int (*cancelTransfer)(libusb_transfer* transfer);
};

// libusb's own functions.
const LIBUSBCALLS& SystemLibusbCalls();
