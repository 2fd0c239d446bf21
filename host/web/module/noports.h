// libx86emu passes granted ports through to the host's with inb/outb; the
// page has no such ports and the machine grants none.
#pragma once
#define inb(port) 0xFFu
#define inw(port) 0xFFFFu
#define inl(port) 0xFFFFFFFFu
#define outb(value, port) ((void)(value), (void)(port))
#define outw(value, port) ((void)(value), (void)(port))
#define outl(value, port) ((void)(value), (void)(port))
