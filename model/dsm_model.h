#pragma once

// Every element class of the model.
#include "model/model_obj.h"
#include "model/property_keys.h"
#include "model/values.h"
#include "model/members.h"
#include "model/dynamics.h"
#include "model/classes.h"
#include "model/object_model.h"
