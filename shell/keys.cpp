/*
 * Passes on the BIOS key code whole, character and scan code together.
 */
#include "shell/keys.h"

#include "host/pc/dos.h"

uint16_t get_key()
{
    return bios_readkey();
}
