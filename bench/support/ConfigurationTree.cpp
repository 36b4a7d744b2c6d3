// The configuration-sized tree of ConfigurationTree.h, made once per benchmark program.

#include "support/ConfigurationTree.h"

#include <functional>
#include <random>

#include "Platform/Foundation/NSLiterals.h"

// fill walks depth first: depths 0 and 1 branch four ways, depths 2 to 4 branch two ways, and each
// depth-5 node holds two number leaves. With an empty prefix, one leaf's path is
// "component0.component3.component1.component0.component1.value1".
ConfigurationTree::ConfigurationTree(const std::string& prefix) {
    std::mt19937 random(7);
    // std::function lets the lambda call itself through its by-reference capture.
    std::function<void(const Ref<NSMutableDictionary>&, const std::string&, int)> fill =
        [&](const Ref<NSMutableDictionary>& node, const std::string& path, int depth) {
            int branches = depth < 2 ? 4 : 2;
            for (int i = 0; i < branches; ++i) {
                std::string key = (depth == 5 ? "value" : "component") + std::to_string(i);
                std::string child = path.empty() ? key : path + "." + key;
                if (depth == 5) {
                    // Leaves are 0 to 999, drawn from seed 7, and are identical in every run.
                    Id leaf = ns(static_cast<int>(random() % 1000));
                    node->setObjectForKey(leaf, key);
                    paths.push_back(child);
                    plain.emplace(child, leaf);
                } else {
                    auto dictionary = NSMutableDictionary::dictionary();
                    node->setObjectForKey(dictionary, key);
                    fill(dictionary, child, depth + 1);
                }
            }
        };
    fill(root, prefix, 0);
    // pathObjects follows the order of paths, so index i names the same leaf in both.
    for (const std::string& path : paths) pathObjects.push_back(ns(path));
}
