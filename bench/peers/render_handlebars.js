// The render-bound job in Handlebars: reads the model as JSON, renders
// render.hbs, its lines ending in CR LF as vexob's do, into one string and
// writes it. The output is not HTML, so
// nothing is escaped. usage: node render_handlebars.js MODULES MODEL.json OUT
"use strict";
const fs = require("fs");
const path = require("path");
const Handlebars = require(path.join(process.argv[2], "handlebars"));

Handlebars.registerHelper("eq", (a, b) => a === b);
const model = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));
const source = fs.readFileSync(path.join(__dirname, "render.hbs"), "utf8").replace(/\n/g, "\r\n");
const template = Handlebars.compile(source, { noEscape: true });
fs.writeFileSync(process.argv[4], template(model));
