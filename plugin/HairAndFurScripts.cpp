#include "HairAndFurScripts.h"

// Both texts run with undo off: an undo must neither bring back splines that
// the delete text no longer knows of nor take away ones that it still has to
// delete. The globals are declared outside the undo context's block, whose
// variables would otherwise be its own.
//
// MAXScript names are not case-sensitive: `obj` below is the loop variable
// OBJ, rebound to the new spline once the modifier's values have been read.
const wchar_t* const HairAndFurToSplinesScript =
    L"global tessaro_hair_and_fur_data\n"
    L"global tessaro_hair_and_fur_nodes\n"
    L"with undo off\n"
    L"(\n"
    L"tessaro_hair_and_fur_data = attributes tessaro_hair_and_fur_data\n"
    L"(\n"
    L"    parameters data\n"
    L"    (\n"
    L"        tessaro_start_radius type:#float default:1\n"
    L"        tessaro_end_radius type:#float default:1\n"
    L"        tessaro_delete type:#boolean default:True\n"
    L"        tessaro_root_color type:#color\n"
    L"        tessaro_tip_color type:#color\n"
    L"        tessaro_hue type:#float default:10\n"
    L"        tessaro_value type:#float default:50\n"
    L"    )\n"
    L")\n"
    L"if tessaro_hair_and_fur_nodes == undefined do tessaro_hair_and_fur_nodes = #()\n"
    L"for OBJ in Geometry where OBJ.modifiers[#Hair_and_Fur]!=undefined do\n"
    L"(\n"
    L"    if OBJ != undefined do\n"
    L"    (\n"
    L"        local hairMod = OBJ.modifiers[#Hair_and_Fur]\n"
    L"        local rootThickness = hairMod.HairRootThickness\n"
    L"        local tipThickness = hairMod.HairTipThickness\n"
    L"        local tipColor = hairMod.MaterialTipColor\n"
    L"        local rootColor = hairMod.MaterialRootColor\n"
    L"        local hueVariation = hairMod.MaterialHueVariation\n"
    L"        local valueVariation = hairMod.MaterialValueVariation\n"
    L"        local hairName = OBJ.name\n"
    L"        obj = OBJ.modifiers[#Hair_and_Fur].ConvertHairsToSplines instance:OBJ\n"
    L"        if obj != undefined do\n"
    L"        (\n"
    L"            append tessaro_hair_and_fur_nodes obj\n"
    L"            obj.name = hairName\n"
    L"            custAttributes.add obj tessaro_hair_and_fur_data\n"
    L"            obj.tessaro_start_radius = rootThickness\n"
    L"            obj.tessaro_end_radius = tipThickness\n"
    L"            obj.tessaro_root_color = rootColor\n"
    L"            obj.tessaro_tip_color = tipColor\n"
    L"            obj.tessaro_hue = hueVariation\n"
    L"            obj.tessaro_value = valueVariation\n"
    L"        )\n"
    L"    )\n"
    L")\n"
    L")\n";

const wchar_t* const DeleteHairAndFurSplinesScript =
    L"global tessaro_hair_and_fur_nodes\n"
    L"with undo off\n"
    L"(\n"
    L"if tessaro_hair_and_fur_nodes != undefined do\n"
    L"(\n"
    L"    for OBJ in tessaro_hair_and_fur_nodes where isValidNode OBJ do delete OBJ\n"
    L")\n"
    L"tessaro_hair_and_fur_nodes = #()\n"
    L")\n";
