% for o in objects:
struct ${o["name"]} {
% for a in o["attrs"]:
% if a["kind"] == "int":
  int ${a["name"]} = 0;
% elif a["kind"] == "string":
  std::string ${a["name"]};
% else:
  ${a["kind"]} ${a["name"]}{};
% endif
% endfor
% for a in o["attrs"]:
  // ${a["name"]}: ${a["kind"]}
% endfor
% for f in o["ftns"]:
  void ${f["name"]}(${", ".join(p["kind"] + " " + p["name"] for p in f["params"])});
% endfor
  // fields: ${", ".join(a["name"] for a in o["attrs"])}
};
% endfor
