// The two 8259 interrupt controllers, the second on line 2 of the first:
// lines 0 to 7 give vectors 08h to 0Fh, lines 8 to 15 vectors 70h to 77h, as
// the BIOS sets them. A device raises its line; the processor takes the
// request of highest priority that no mask holds back and that no request
// in service outranks, when its interrupt flag is set. The program masks
// lines (port 21h, A1h), ends them (EOI, OCW2) and reads the request and
// in-service registers (OCW3); an initialisation (ICW1) is not provided.
#pragma once
#include <cstdint>

void pic_out(uint16_t port, uint8_t value);
uint8_t pic_in(uint16_t port);

// A device's request on line 0 to 15 (edge-triggered: it stays until taken).
void pic_raise(int line);
// Whether a request would interrupt the processor now (its flag aside).
bool pic_pending();
// The processor takes that request: it goes in service; its vector.
uint8_t pic_acknowledge();

struct picchip {
    uint8_t irr, imr, isr;
    bool readisr;  // port 20h / A0h reads the in-service register
};
extern picchip pics[2];

// Power on: nothing requested or in service, the masks as DOS leaves them
// (lines 0, 1, 2, 8 and 12 open).
void pic_poweron();
