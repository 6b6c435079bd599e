// CSS units, the value-with-unit pair and the test of a set colour: declared with the page
// services that read them.
#pragma once
#include "platform/pagehtml/stylecss.h"
