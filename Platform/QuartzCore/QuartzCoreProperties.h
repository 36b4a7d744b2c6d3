#pragma once
// The declared-property table of the layer (see Platform/Foundation/NSProperty.h), in CALayerProperties.cpp
// beside the class, with the plain initialiser that creation by name calls.

void CALayerDeclareProperties();
