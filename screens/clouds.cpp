#include "screens/clouds.h"

// The clouds drift once the sky screen is built; until then they stand still.
void TCloudObjects::ProceedClouds(float /*DelTime*/) {}
