#pragma once
// The settings dialog's glyphs as text pictures (4 colours, the top-left
// pixel in the background colour). Made at build time from the pixel maps
// in this folder; turn one into a bitmap with TextToGlyph.

// 16 by 16: a chime set, drawn before every chime set name.
const char* ChimeGlyphText();
// 13 by 16: a ship's bell, for the ships' bells styles.
const char* BellGlyphText();
// 14 by 14: a dial, drawn before every dial name.
const char* DialGlyphText();
// The same three drawn at twice the size, for screens at 150 % and more.
const char* ChimeGlyphText2x();
const char* BellGlyphText2x();
const char* DialGlyphText2x();
