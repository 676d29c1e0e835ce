# The layers of the system, bottom first. A folder may include its own files and those of
# the layers below it, never those above; tools/, tests/, bench/ and fuzz/ stand beside the
# top and may include every layer. tests/check_layers is the check ctest runs.
set(VRK_LAYERS core platform video image raster engine effects runtime parts program)
