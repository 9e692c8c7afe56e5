{{#OBJ}}struct {{NAME}} {
{{#ATTR}}{{#INT}}  int {{NAME}} = 0;
{{/INT}}{{#STRING}}  std::string {{NAME}};
{{/STRING}}{{#OTHER}}  {{KIND}} {{NAME}}{};
{{/OTHER}}{{/ATTR}}{{#ATTR}}  // {{NAME}}: {{KIND}}
{{/ATTR}}{{#FTN}}  void {{NAME}}({{#PARAM}}{{KIND}} {{NAME}}{{#PARAM_separator}}, {{/PARAM_separator}}{{/PARAM}});
{{/FTN}}  // fields: {{#ATTR}}{{NAME}}{{#ATTR_separator}}, {{/ATTR_separator}}{{/ATTR}}
};
{{/OBJ}}