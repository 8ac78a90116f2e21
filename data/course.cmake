# The course of the channels: pictures, texts and the course table.
file(GLOB COURSE_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/course/qmf0*a.svg)
file(GLOB COURSE_TEXTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/course/jlzx*.txt)
set(COURSE_OUTPUTS)
foreach(svg IN LISTS COURSE_PICTURES)
  get_filename_component(stem ${svg} NAME_WE)
  add_custom_command(OUTPUT ${MZ_DATA_DIR}/${stem}.bmp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MZ_DATA_DIR}
    COMMAND render-svg ${svg} ${MZ_DATA_DIR}/${stem}.bmp
    COMMAND render-svg ${svg} ${MZ_DATA_DIR}/${stem}@3x.png x3
    BYPRODUCTS ${MZ_DATA_DIR}/${stem}@3x.png
    DEPENDS render-svg ${svg}
    COMMENT "Drawing the course picture ${stem}.bmp")
  list(APPEND COURSE_OUTPUTS ${MZ_DATA_DIR}/${stem}.bmp)
endforeach()
# UTF-8 in the repository, GBK on disk as the program reads them.
foreach(txt IN LISTS COURSE_TEXTS)
  get_filename_component(name ${txt} NAME)
  add_custom_command(OUTPUT ${MZ_DATA_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MZ_DATA_DIR}
    COMMAND encode-gbk ${txt} ${MZ_DATA_DIR}/${name}
    DEPENDS encode-gbk ${txt}
    COMMENT "Encoding the course text ${name}")
  list(APPEND COURSE_OUTPUTS ${MZ_DATA_DIR}/${name})
endforeach()
set(COURSE_SOURCES)
foreach(n RANGE 1 20)
  if(n LESS 10)
    list(APPEND COURSE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/course/ch0${n}.tsv)
  else()
    list(APPEND COURSE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/course/ch${n}.tsv)
  endif()
endforeach()
add_custom_command(OUTPUT ${MZ_DATA_DIR}/jlzxxj.db
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MZ_DATA_DIR}
  COMMAND build-course-db ${MZ_DATA_DIR}/jlzxxj.db ${COURSE_SOURCES}
  DEPENDS build-course-db ${COURSE_SOURCES}
  COMMENT "Building the course table jlzxxj.db")
list(APPEND COURSE_OUTPUTS ${MZ_DATA_DIR}/jlzxxj.db)
