// The machine's tests: small DOS programs assembled by nasm as they run.
#pragma once
#include <cstdlib>
#include <string>

#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"
#include "tests/fixture.h"

struct machinefixture : pcfixture {
    void SetUp() override
    {
        pcfixture::SetUp();
        if (!*QZ_NASM)
            GTEST_SKIP() << "nasm is not installed";
    }

    // A .COM program from NASM source (org 100h and 386 set up already).
    bool assemble(const std::string& name, const std::string& source)
    {
        writefile(name + ".ASM", "        cpu 386\n        bits 16\n        org 100h\n" + source);
        std::string cmd = std::string(QZ_NASM) + " -f bin -o " + name + ".COM " + name + ".ASM 2>&1";
        return std::system(cmd.c_str()) == 0;
    }

    machineresult run(const std::string& name, const std::string& source, machineopts o = {})
    {
        EXPECT_TRUE(assemble(name, source)) << source;
        o.program = name + ".COM";
        if (!o.limit_ns)
            o.limit_ns = 10'000'000'000;
        pc_poweron(false, false);
        return machine_run(o);
    }
};

inline const char* const exit0 = "        mov ax, 4C00h\n        int 21h\n";

// Writes count bytes from label into the new file at name (label "name"),
// then exits with 0.
inline std::string savebytes(const char* from, int count)
{
    return std::string(R"(
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov bx, ax
        mov dx, )") + from + "\n        mov cx, " + std::to_string(count) + R"(
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
)" + exit0;
}
