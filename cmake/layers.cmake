# The layers of the system, bottom first. A folder may include its own files and those of
# the layers below it, never those above; tools/, tests/, bench/ and fuzz/ stand beside the
# top and may include every layer. cmake/check_layers.cmake is the check (ctest -R check_layers).
set(VRK_LAYERS core platform video image raster engine effects runtime parts program)
