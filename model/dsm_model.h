#pragma once

// Every element class of the model.
#include "model/classes.h"
#include "model/dynamics.h"
#include "model/members.h"
#include "model/model_obj.h"
#include "model/object_model.h"
#include "model/property_keys.h"
#include "model/values.h"
