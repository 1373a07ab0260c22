#include "orvane/collections/foreach.h"

namespace orvane {
namespace _fe {  // NOLINT(readability-identifier-naming): the for-each machinery's fixed name

Range::~Range() = default;

}  // namespace _fe
}  // namespace orvane
