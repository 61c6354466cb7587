#include "KitStore.h"

namespace kit {

std::string StorePlatformSection()
{
    return "[store]\n"
           "product1 = com.reef.gem60, 60 Reefgems, A handful of reefgems, 0.99, en_US\n"
           "product2 = com.reef.gem330, 330 Reefgems, A pouch of reefgems, 4.99, en_US\n"
           "product3 = com.reef.gem700, 700 Reefgems, A chest of reefgems, 9.99, en_US\n"
           "product4 = com.reef.card, Monthly card, Reefgems every day for a month, 4.99, en_US\n"
           "outcome = approve\n";
}

} // namespace kit
