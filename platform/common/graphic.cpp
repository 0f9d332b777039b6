/*
 * Wraps the stream-based load and save in a file stream that lives for one call.
 */
#include "platform/graphic.h"

#include "platform/streams.h"

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}
