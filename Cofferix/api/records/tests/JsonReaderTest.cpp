#include "api/records/JsonReader.h"
TEST(JsonReader, Placeholder) {}
