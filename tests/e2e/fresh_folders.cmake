# Empties the folders the scripted runs write into, so no test can pass on an earlier run's
# files. Usage: cmake -DFOLDERS="a;b" -P fresh_folders.cmake
foreach(folder IN LISTS FOLDERS)
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
endforeach()
