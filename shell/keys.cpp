#include "shell/keys.h"

#include "host/dos.h"

uint16_t get_key()
{
    return bios_readkey();
}
