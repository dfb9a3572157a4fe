/*
 * Binds the backend's function table to the real libusb: one constant table, built at the first
 * call and shared by every caller.
 */
#include "platform/LibusbCalls.h"

const LIBUSBCALLS& SystemLibusbCalls()
{
    // Entries match the fields of LIBUSBCALLS by position alone; claim and release, for one, have
    // the same signature and would swap without an error.
    static const LIBUSBCALLS calls = {
        libusb_init,
        libusb_exit,
        libusb_handle_events_timeout_completed,
        libusb_get_device_list,
        libusb_free_device_list,
        libusb_get_bus_number,
        libusb_get_port_numbers,
        libusb_open,
        libusb_close,
        libusb_get_device,
        libusb_get_device_speed,
        libusb_get_active_config_descriptor,
        libusb_free_config_descriptor,
        libusb_set_auto_detach_kernel_driver,
        libusb_claim_interface,
        libusb_release_interface,
        libusb_control_transfer,
        libusb_clear_halt,
        libusb_reset_device,
        libusb_alloc_transfer,
        libusb_free_transfer,
        libusb_submit_transfer,
        libusb_cancel_transfer,
    };
    return calls;
}
