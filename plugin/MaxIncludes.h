// The host SDK headers the plug-in uses, in one place, so that building
// against the real SDK or the project's stand-in changes nothing else.
#pragma once

#include <windows.h>

#include <max.h>
#include <maxapi.h>
#include <maxversion.h>
#include <units.h>
#include <winutil.h>
#include <Util/IniUtil.h>
#include <ilayerproperties.h>
#include <control.h>
#include <inode.h>
#include <quat.h>
#include <maxscript/maxscript.h>
#include <object.h>
#include <plugapi.h>
#include <tab.h>
#include <ISceneEventManager.h>
#include <actiontable.h>
#include <gup.h>
#include <imenuman.h>
#include <imenus.h>
#include <notify.h>
#include <ICustAttribContainer.h>
#include <custattrib.h>
#include <gencam.h>
#include <shape.h>
#include <spline3d.h>
#include <splshape.h>
#include <Path.h>
#include <bitmap.h>
#include <imtl.h>
#include <mesh.h>
#include <iparamb2.h>
#include <stdmat.h>
#include <genlight.h>
#include <lslights.h>
#include <AssetManagement/AssetType.h>
