# Tests of the drawing items: key frames, painting, XML form, geometry.
foreach(name keyframes paint xml shapes)
  kesp_add_test(NAME test_drawitems_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_drawitems_${name}.cpp
                LIBS kesp_drawing LABELS unit)
endforeach()
