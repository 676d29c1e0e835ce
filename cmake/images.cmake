# Colour reduction for the picture converter (vrkpic encode --8bit).
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
