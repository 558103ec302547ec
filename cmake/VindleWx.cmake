# wxWidgets as interface targets: vindle::wx_base (no GUI, for everything headless),
# vindle::wx_core (the image library's) and, for the GUI layers, vindle::wx_gui.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
add_library(vindle_wx_base INTERFACE)
add_library(vindle::wx_base ALIAS vindle_wx_base)
target_include_directories(vindle_wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vindle_wx_base INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(vindle_wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(vindle_wx_base INTERFACE ${wxWidgets_LIBRARIES})

# wxWidgets core and base, for the image library alone (the toolkit's images and their
# handlers live in core); nothing of XRC, AUI, HTML or the debug reports.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
add_library(vindle_wx_core INTERFACE)
add_library(vindle::wx_core ALIAS vindle_wx_core)
target_include_directories(vindle_wx_core SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vindle_wx_core INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(vindle_wx_core INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(vindle_wx_core INTERFACE ${wxWidgets_LIBRARIES})

# The GUI toolkit (wxGTK core with XRC resources, AUI toolbars and the debug reports of its
# "qa" library), for the GUI layers only; headless libraries never link it.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS qa aui xrc html xml core base)
add_library(vindle_wx_gui INTERFACE)
add_library(vindle::wx_gui ALIAS vindle_wx_gui)
target_include_directories(vindle_wx_gui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vindle_wx_gui INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(vindle_wx_gui INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(vindle_wx_gui INTERFACE ${wxWidgets_LIBRARIES})
