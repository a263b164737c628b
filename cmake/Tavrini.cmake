# Helpers that give every folder the same shape: one static library made of the
# folder's sources, one test executable per test folder, labelled by folder.

# tavrini_library(NAME DEPS...) builds tavrini_<NAME> from the .cpp files of the
# calling folder; the engine root is on the include path so headers are included
# as "engine/base/CandNode.h".
function(tavrini_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    add_library(tavrini_${name} INTERFACE)
    target_include_directories(tavrini_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(tavrini_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(tavrini_${name} STATIC ${sources} ${headers})
  target_include_directories(tavrini_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tavrini_${name} PUBLIC ${ARGN})
endfunction()

# tavrini_test(LABEL DEPS...) builds one test executable from the .cpp files of
# the calling folder and registers its cases with CTest under LABEL.
function(tavrini_test label)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${label})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} tavrini_testsupport GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
