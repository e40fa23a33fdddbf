// The demo municipality's coat of arms, drawn at build time (no image file shipped).
#pragma once

#include "db/banco.h"

namespace ensino::demo {

// A PNG image (240 x 240 pixels) of a shield with the city's initials.
db::Bytes brasaoPng();

}  // namespace ensino::demo
