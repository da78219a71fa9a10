// The two MAXScript texts that the scene pass runs while hair-and-fur
// conversion is on: the first turns the hairs of every object with a
// hair-and-fur modifier into a spline object of the same name, tagged with
// the custom attribute tessaro_hair_and_fur_data, which the shape export
// reads; the second deletes those splines again after the pass. Both run
// with undo off.
//
// The conversion text remembers the splines it made in the MAXScript global
// tessaro_hair_and_fur_nodes, and the delete text deletes only those that
// still exist and then forgets them: shapes the user made, merged or tagged
// with the attribute are never touched.
#pragma once

// Defines the attribute (block `data`, parameter ids 0 to 6 in the order
// tessaro_start_radius, tessaro_end_radius, tessaro_delete,
// tessaro_root_color, tessaro_tip_color, tessaro_hue, tessaro_value) and
// converts the hairs.
extern const wchar_t* const HairAndFurToSplinesScript;

// Deletes the splines that HairAndFurToSplinesScript made.
extern const wchar_t* const DeleteHairAndFurSplinesScript;
