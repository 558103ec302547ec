# wxWidgets as interface targets: vindle::wx_base (no GUI, for everything headless),
# vindle::wx_core (the image library's), for the GUI layers vindle::wx_gui, and vindle::wx_stc
# for tests with a real editor.

# vindle_wx_interface(<name> <component>...): the interface target vindle::<name> of those
# wxWidgets libraries.
function(vindle_wx_interface name)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(vindle_${name} INTERFACE)
  add_library(vindle::${name} ALIAS vindle_${name})
  target_include_directories(vindle_${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(vindle_${name} INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(vindle_${name} INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(vindle_${name} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()

vindle_wx_interface(wx_base base)
# wxWidgets core and base, for the image library alone (the toolkit's images and their
# handlers live in core); nothing of XRC, AUI, HTML or the debug reports.
vindle_wx_interface(wx_core core base)
# The GUI toolkit (wxGTK core with XRC resources, AUI toolbars and the debug reports of its
# "qa" library), for the GUI layers only; headless libraries never link it.
vindle_wx_interface(wx_gui qa aui xrc html xml core base)
# Scintilla's styled-text control, for the tests that check the text document's history
# against a real editor.
vindle_wx_interface(wx_stc stc core base)
