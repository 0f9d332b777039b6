# The settings dialog's glyphs: the pixel maps in this folder, each also
# drawn at twice its size (<name>@2x.pxm), become text pictures (colour
# bits 2, plain lines) compiled as the functions of glyphs.h.
# tocsal_glyph_sources(out_var) sets out_var to the generated sources, for
# the library that carries them.
#
# The target glyph_previews redraws docs/images/glyph-*.png from the same
# texts, the glyphs at 8x zoom and the large ones at 4x, so both show at one
# size; it is not part of the normal build.
set(TOCSAL_GLYPHS chime ChimeGlyphText bell BellGlyphText dial DialGlyphText
    chime@2x ChimeGlyphText2x bell@2x BellGlyphText2x dial@2x DialGlyphText2x)

function(tocsal_glyph_sources out_var)
  set(generated)
  set(previews COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/resources/glyphs)
  set(glyphs ${TOCSAL_GLYPHS})
  while(glyphs)
    list(POP_FRONT glyphs name function)
    set(source resources/glyphs/${name}.pxm)
    set(output ${PROJECT_BINARY_DIR}/resources/glyphs/${name}glyph.cpp)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/resources/glyphs
      COMMAND textpic --color-bits 2 --line-style 2 --cpp ${function} --include resources/glyphs/glyphs.h
              ${source} ${output}
      DEPENDS textpic ${PROJECT_SOURCE_DIR}/${source}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      COMMENT "Text picture of the ${name} glyph"
      VERBATIM)
    list(APPEND generated ${output})
    set(zoom 8)
    if(name MATCHES "@2x$")
      set(zoom 4)
    endif()
    list(APPEND previews
      COMMAND textpic --color-bits 2 --line-style 2 --zoom ${zoom} --preview docs/images/glyph-${name}.png
              ${source} ${PROJECT_BINARY_DIR}/resources/glyphs/${name}.txt)
  endwhile()
  if(NOT TARGET glyph_previews)
    add_custom_target(glyph_previews ${previews}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      COMMENT "Glyph previews in docs/images"
      VERBATIM)
    add_dependencies(glyph_previews textpic)
  endif()
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
