// Bringing the parameters the user set (the chart profile's parameter set) into a chart's own
// parameter set, one indicator at a time. Plain data, no drawing: the chart drawers call it before
// they compute.
#pragma once

class CTechniqueParamSet;

// Copies every parameter of the member `id` of `from` into the member of the same id of `to`:
// scalars as they are, a days list resized and copied element by element. When anything changed,
// the target member's cache is reset so that its next computation uses the new parameters.
// Returns whether anything changed; an id outside the catalogue, or one without parameters (P/V,
// CI, CDP), changes nothing.
bool CopyTechniqueParams(CTechniqueParamSet &to, const CTechniqueParamSet &from, int id);
