/* A C program that loads the ROIC library by path, as an outside program
 * would, finds the eight functions by name through the header's pointer
 * types, and drives them without a board: every answer must be the one the
 * header promises. Exit status 0 when all hold. */
#include "drivers/roic/RoicLink.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static int g_Failures = 0;

static void Expect(int condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++g_Failures;
    }
}

/* dlsym answers an object pointer; the function pointer is copied out of it. */
static void Find(void* library, const char* name, void* function, size_t size)
{
    void* symbol = dlsym(library, name);
    Expect(symbol != NULL, name);
    memcpy(function, &symbol, size);
}

#define FIND(library, name, variable) Find(library, name, &(variable), sizeof(variable))

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <path of libzmroic.so>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "FAILED: dlopen: %s\n", dlerror());
        return 1;
    }
    PFN_ROIC_CreateController create = NULL;
    PFN_ROIC_DestroyController destroy = NULL;
    PFN_ROIC_ConnectDevice connect = NULL;
    PFN_ROIC_DisconnectDevice disconnect = NULL;
    PFN_ROIC_ReadFrame64x64 readFrame = NULL;
    PFN_ROIC_WriteData writeData = NULL;
    PFN_ROIC_WriteRegData writeRegData = NULL;
    PFN_ROIC_GetLastDebugMessage lastMessage = NULL;
    FIND(library, "ROIC_CreateController", create);
    FIND(library, "ROIC_DestroyController", destroy);
    FIND(library, "ROIC_ConnectDevice", connect);
    FIND(library, "ROIC_DisconnectDevice", disconnect);
    FIND(library, "ROIC_ReadFrame64x64", readFrame);
    FIND(library, "ROIC_WriteData", writeData);
    FIND(library, "ROIC_WriteRegData", writeRegData);
    FIND(library, "ROIC_GetLastDebugMessage", lastMessage);
    if (g_Failures == 0) {
        ROIC_CONTROLLER* controller = create();
        Expect(controller != NULL, "create gives a controller");
        Expect(strcmp(lastMessage(), "SDK Initialized.") == 0, "the message before any connect");
        Expect(connect(controller) == 0, "connect without a board fails");
        Expect(strcmp(lastMessage(), "AutoFind FAILED: Cannot find VID_0483&PID_5740 in Windows Registry.") == 0,
               "the message after a failed search");
        static const uint8_t request = 50;
        static const uint8_t l[4] = {0x00, 0x02, 0x00, 0x00};
        static const uint8_t c[7] = {0};
        static int32_t samples[4096];
        Expect(writeData(controller, &request, 1) == -1, "write on an unconnected controller");
        Expect(writeRegData(controller, l, c) == -1, "register frame on an unconnected controller");
        Expect(readFrame(controller, samples) == 0, "read on an unconnected controller");
        disconnect(NULL);
        disconnect(controller);
        destroy(NULL);
        destroy(controller);
    }
    dlclose(library);
    return g_Failures == 0 ? 0 : 1;
}
