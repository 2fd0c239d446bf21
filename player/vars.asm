; variables shared by the modules (the bss section, cleared at start-up)

section bss
psp             resw    1
handle          resw    1
tpos            resw    2
offs            resb    256
misc            resb    MISC_SIZE
textn           resw    1
fontw           resb    1
fonth           resb    1
fw              resw    1
fh              resw    1
wh              resw    1
textseg         resw    1
fontused        resb    256
ansibytes       resw    1
ansiwords       resw    1
testmode        resb    1
gfxmode         resb    1
exitcode        resb    1
timeron         resb    1
showtext        resb    1
exiting         resb    1
brkstate        resb    1
brkhit          resb    1
keychk          resb    1
picchg          resb    1
banddirty       resb    1
dacdirty        resb    1
bup             resb    1
scnt            resb    1
bcnt            resb    1
cycon           resb    20
ccnt            resb    20
letter          resw    1               ; draws one letter of the scroller
pin_grain       resb    1
pout_grain      resb    1
pin_white       resb    1
pout_white      resb    1
tin_white       resb    1
tout_white      resb    1
pph             resb    1
tph             resb    1
plev            resb    1
tlev            resb    1
pwhite          resb    1
twhite          resb    1
ptick           resb    1
ttick           resb    1
endvol          resb    1               ; 64 until the end, then down to 0 with the fade-outs
        alignb  2
ptimer          resw    1
dumpn           resw    1
keyn            resw    1
frame           resw    1
tframe          resw    1
work            resb    768
dacbuf          resb    768
        alignb  2
prowlev         resw    1               ; the level and the white flag prow is made for
prow            resb    64
trowlev         resw    1
trow            resb    64
        alignb  2
dacread         resb    768
; timing record behind the colour registers in the dump (16 bytes)
st_magic        resb    4
st_frames       resw    1
period          resw    1
maxwork         resw    1
maxint          resw    1
missed          resw    1
mixwork         resw    1               ; the longest mixing of a frame (music)
ansibuf         resb    ANSI_MAX
