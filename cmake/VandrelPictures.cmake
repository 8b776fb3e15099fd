# The editors' pictures and the embedded font family. picturegen (tools/)
# draws every picture at build time with the family's faces and writes them,
# the font files, the family's licence and the tooltip and mixer typefaces as
# InterfaceData.h / InterfaceData.cpp, which become VandrelInterfaceData, a
# library the product links. The font files come from Debian's
# fonts-roboto-unhinted (scripts/setup), Apache 2.0; the joined licence stays
# in the build folder beside the pictures as FONT-LICENCE.txt.
#
# Weight ids and their faces (upright 0..6, then italic 0..4; italic 5 and 6
# use 4): Light, Book = Regular, Medium, Heavy = Bold, Bold = Black, Black Bold
# = Black, Bold Condensed = Condensed Bold. Included by the top-level
# CMakeLists.txt after the product's target.

set(VANDREL_FONT_DIR /usr/share/fonts/truetype/roboto/unhinted CACHE PATH
    "Folder of the Roboto font files (Debian package fonts-roboto-unhinted)")
set(VANDREL_FONT_FILES
    RobotoTTF/Roboto-Light.ttf RobotoTTF/Roboto-Regular.ttf RobotoTTF/Roboto-Medium.ttf RobotoTTF/Roboto-Bold.ttf
    RobotoTTF/Roboto-Black.ttf RobotoTTF/Roboto-Black.ttf RobotoCondensed-Bold.ttf
    RobotoTTF/Roboto-LightItalic.ttf RobotoTTF/Roboto-Italic.ttf RobotoTTF/Roboto-MediumItalic.ttf
    RobotoTTF/Roboto-BoldItalic.ttf RobotoTTF/Roboto-BlackItalic.ttf)
set(VANDREL_FONT_LICENCE_FILES
    /usr/share/doc/fonts-roboto-unhinted/copyright /usr/share/common-licenses/Apache-2.0)
list(TRANSFORM VANDREL_FONT_FILES PREPEND ${VANDREL_FONT_DIR}/)
foreach(file IN LISTS VANDREL_FONT_FILES VANDREL_FONT_LICENCE_FILES)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: scripts/setup installs fonts-roboto-unhinted")
    endif()
endforeach()

set(VANDREL_PICTURES_DIR ${CMAKE_BINARY_DIR}/interface-pictures)
set(VANDREL_PICTURES_SOURCES ${VANDREL_PICTURES_DIR}/InterfaceData.h ${VANDREL_PICTURES_DIR}/InterfaceData.cpp)
add_custom_command(OUTPUT ${VANDREL_PICTURES_SOURCES}
    BYPRODUCTS ${VANDREL_PICTURES_DIR}/contact-sheet.png ${VANDREL_PICTURES_DIR}/FONT-LICENCE.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VANDREL_PICTURES_DIR}
    COMMAND picturegen ${VANDREL_PICTURES_DIR} --licence ${VANDREL_FONT_LICENCE_FILES} --font ${VANDREL_FONT_FILES}
    # picturegen leaves an unchanged source untouched; the stamp of its run is the output.
    COMMAND ${CMAKE_COMMAND} -E touch ${VANDREL_PICTURES_SOURCES}
    DEPENDS picturegen ${VANDREL_FONT_FILES} ${VANDREL_FONT_LICENCE_FILES}
    COMMENT "Drawing the editors' pictures"
    VERBATIM)

add_library(VandrelInterfaceData STATIC ${VANDREL_PICTURES_SOURCES})
target_include_directories(VandrelInterfaceData PUBLIC ${VANDREL_PICTURES_DIR})
set_target_properties(VandrelInterfaceData PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(VandrelOrbalune PRIVATE VandrelInterfaceData)
