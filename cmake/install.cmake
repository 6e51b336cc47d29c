# cmake --install build --prefix ~/.local puts the command-line tools in ~/.local/bin and the
# plug-ins where Linux hosts look for them: ~/.vst for a prefix inside the home folder, else
# PREFIX/lib/vst (a system prefix such as /usr/local). CALORVANE_VST_DIR overrides the choice.
# The prefix is known only when installing, so the plug-in folder is chosen then.
set(CALORVANE_VST_DIR "" CACHE PATH "Folder for the plug-ins on install (default: ~/.vst or PREFIX/lib/vst)")

foreach(tool calorvane-render calorvane-presets calorvane-demo-signal calorvane-snapshot)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION bin)
  endif()
endforeach()

# A manual page per tool, made from its --help when it is built, and bash completion for the
# tools' options, preset names and parameter names.
set(man_pages)
foreach(tool calorvane-render calorvane-presets calorvane-demo-signal calorvane-snapshot)
  if(TARGET ${tool})
    set(page ${CMAKE_BINARY_DIR}/man/${tool}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${tool}> -DNAME=${tool} -DVERSION=${PROJECT_VERSION}
              -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
      DEPENDS ${tool} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
      COMMENT "Manual page of ${tool}")
    list(APPEND man_pages ${page})
  endif()
endforeach()
add_custom_target(calorvane_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/calorvane DESTINATION share/bash-completion/completions
        RENAME calorvane-render)
foreach(tool calorvane-presets calorvane-demo-signal)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/calorvane DESTINATION share/bash-completion/completions
          RENAME ${tool})
endforeach()

# Install-time code that sets `variable` to `chosen`, else to HOME/`home_folder` for a prefix
# inside the home folder, else to PREFIX/`prefix_folder`: where the hosts of a format look.
function(calorvane_plugin_folder_code out variable chosen home_folder prefix_folder)
  set(${out} "
    set(${variable} \"${chosen}\")
    if(NOT ${variable})
      string(FIND \"\${CMAKE_INSTALL_PREFIX}/\" \"\$ENV{HOME}/\" in_home)
      if(NOT \"\$ENV{HOME}\" STREQUAL \"\" AND in_home EQUAL 0)
        set(${variable} \"\$ENV{HOME}/${home_folder}\")
      else()
        set(${variable} \"\${CMAKE_INSTALL_PREFIX}/${prefix_folder}\")
      endif()
    endif()
" PARENT_SCOPE)
endfunction()

if(TARGET calorvane2_vst)
  # Both builds of the effect: KYT Calorvane2 and the classic KYT Calorvane.
  calorvane_plugin_folder_code(choose_vst_dir vst_dir "${CALORVANE_VST_DIR}" .vst lib/vst)
  install(CODE "${choose_vst_dir}
    file(GLOB plugins \"$<TARGET_FILE_DIR:calorvane2_vst>/KYT Calorvane*.so\")
    file(INSTALL \${plugins} DESTINATION \"\${vst_dir}\")
  ")
endif()

# The LV2 bundle: ~/.lv2 for a prefix inside the home folder, else PREFIX/lib/lv2, the folders
# LV2 hosts scan. CALORVANE_LV2_DIR overrides the choice.
set(CALORVANE_LV2_DIR "" CACHE PATH "Folder for the LV2 bundle on install (default: ~/.lv2 or PREFIX/lib/lv2)")
if(TARGET calorvane_lv2)
  calorvane_plugin_folder_code(choose_lv2_dir lv2_dir "${CALORVANE_LV2_DIR}" .lv2 lib/lv2)
  install(CODE "${choose_lv2_dir}
    file(INSTALL \"${CALORVANE_LV2_BUNDLE}\" DESTINATION \"\${lv2_dir}\")
  ")
endif()
